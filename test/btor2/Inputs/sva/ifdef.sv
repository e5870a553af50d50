module ifdef_formal(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
`ifdef FORMAL
  late: assert property (@(posedge clk) n != 4);
`else
  never_read: assert property (@(posedge clk) 0);
`endif
endmodule
