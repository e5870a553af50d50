// Two assertions and a cover on one counter, for selecting them by label.
module two_labels (input wire clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 4'd1;
  always @* begin
    early: assert (n != 4'd3);
    late: assert (n != 4'd6);
    five: cover (n == 4'd5);
  end
endmodule
