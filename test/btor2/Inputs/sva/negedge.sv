module negedge_property(input clk, input a);
  reg r = 0;
  always @(posedge clk) r <= a;
  assert property (@(negedge clk) a |=> r);
endmodule
