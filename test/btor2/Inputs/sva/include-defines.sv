`include "defs.vh"
module include_defines(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
`ifdef LIMIT
  at_limit: assert property (@(posedge clk) n != `LIMIT);
`else
  never_read: assert property (@(posedge clk) s_eventually n == 0);
`endif
endmodule
