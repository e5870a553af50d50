module top #(parameter LIMIT = 5) (input clk, input rst, input en);
  reg [3:0] n = 0;
  always @(posedge clk)
    if (rst) n <= 0;
    else if (en) n <= n + 1;
  sub u (.clk(clk), .n(n));
`ifdef FORMAL
  below: assert property (@(posedge clk) disable iff (rst) n != LIMIT);
`endif
  always @(posedge clk) low: cover (n == 2);
`ifdef HOLD
  hold: assume property (@(posedge clk) n == 3 |=> n == 3);
`endif
`ifdef LIVENESS
  settles: assert property (@(posedge clk) s_eventually n == 0);
`endif
`ifdef BROKEN
  wire broken = ;
`endif
endmodule
