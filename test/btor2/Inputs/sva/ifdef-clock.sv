// The second statement is on the falling edge, the registers on the rising
// one: refused, though the first, on the same edge, is left out.
module ifdef_clock(input clk, input a);
  reg r = 0;
  always @(posedge clk) r <= a;
`ifndef FORMAL
  assert property (@(negedge clk) a);
`endif
  assert property (@(negedge clk) a |=> r);
endmodule
