// Two multiply-accumulators, one of doubled products: the second is always
// the first shifted by one.
module mac(input clk, input [15:0] a, input [15:0] b,
           output reg [31:0] acc = 0, output reg [31:0] twice = 0);
  always @(posedge clk) begin
    acc <= acc + a * b;
    twice <= twice + 2 * (a * b);
  end
  always @* doubled: assert (twice == acc << 1);
endmodule
