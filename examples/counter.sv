// A decimal digit that wraps one step too late: it shows 10 after 9.
module digit(input clk, input rst, input en, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk)
    if (rst || count == 4'd10) count <= 0;
    else if (en) count <= count + 1;
  always @* digit_le_9: assert (count <= 4'd9);
endmodule
