// Counts to LIMIT and wraps; BOUND is what the assertion claims.
module counter #(parameter STEP = 1) (input clk, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk)
    if (count >= `LIMIT) count <= 0; else count <= count + STEP;
`ifdef FORMAL
  always @(posedge clk) bounded: assert (count <= `BOUND);
`endif
endmodule
