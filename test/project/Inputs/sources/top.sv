// A counter to limits::LIMIT by STEP; SLACK widens what it asserts.
`include "bound.vh"
module top #(parameter STEP = 1) (input clk, output reg [3:0] count);
  initial count = 0;
  always @(posedge clk)
    if (count >= limits::LIMIT) count <= 0; else count <= count + STEP;
  always @(posedge clk) bounded: assert (count <= `BOUND_OF(limits::LIMIT));
endmodule
