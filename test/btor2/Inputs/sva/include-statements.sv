module include_statements(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  `include "statements.svh"
endmodule
