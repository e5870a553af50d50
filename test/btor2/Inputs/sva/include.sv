`include "defs.vh"
module include(input clk, input en);
  reg [3:0] n = 0;
  always @(posedge clk) if (en) n <= n + 1;
  assert property (@(posedge clk) n != `LIMIT);
endmodule
