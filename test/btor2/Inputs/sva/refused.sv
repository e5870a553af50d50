module refused(input clk, input a, input b);
  reg r = 0;
  always @(posedge clk) r <= a;
  assert property (@(posedge clk) a throughout b ##1 r);
endmodule
