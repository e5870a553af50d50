// A decimal digit that wraps one step too late: it shows 10 after 9. It wraps
// after LAST (counter.sby fixes it with LAST = 9).
module digit #(parameter LAST = 10)
    (input clk, input rst, input en, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk)
    if (rst || count == LAST) count <= 0;
    else if (en) count <= count + 1;
  always @* digit_le_9: assert (count <= 4'd9);
endmodule
