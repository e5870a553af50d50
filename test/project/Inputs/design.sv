// An unlabelled assertion in a file whose name the route uses for copies.
module design(input clk);
  reg [1:0] c = 0;
  always @(posedge clk) c <= c + 1;
  always @* assert (c != 2);
endmodule
