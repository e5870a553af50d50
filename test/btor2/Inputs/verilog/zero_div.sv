module zero_div #(parameter BASE = 0) (input wire clk, input wire [2:0] a, output reg [3:0] r = 0);
  always @(posedge clk) r <= BASE / (a | 3'd1);
  always @* p: assert (r != 4'd5);
endmodule
