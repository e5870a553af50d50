module unbounded(input clk, input a, input b);
  reg r = 0;
  always @(posedge clk) r <= a;

  assert property (@(posedge clk) a |-> ##[1:$] b);
endmodule
