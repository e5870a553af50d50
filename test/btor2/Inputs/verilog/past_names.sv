// One $past, one clocked assertion, one $anyconst: a trace names them as the source does.
module past_names (input wire clk, input wire [3:0] d, output reg [3:0] q = 0);
  wire [3:0] limit = $anyconst;
  reg past_valid = 0;
  always @(posedge clk) begin past_valid <= 1; q <= (d > limit) ? limit : d; end
  always @(posedge clk) if (past_valid) clamp: assert (q <= limit && q != $past(d) + 4'd2);
endmodule
