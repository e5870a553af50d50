// An instance, a memory of twelve words, a named wire and an output, on the
// falling edge: what a trace shows of each.
module step_up (input wire clk, input wire [3:0] a, output reg [3:0] r = 0);
  wire [3:0] inc = a + 4'd1;
  always @(negedge clk) r <= inc;
endmodule
module trace_names (input wire clk, input wire [3:0] a, output wire [3:0] y,
                    output wire [3:0] r);
  wire [3:0] sum = a + 4'd3;
  reg [7:0] mem [0:11];
  reg [3:0] p = 0;
  always @(negedge clk) begin mem[a] <= {4'd0, a}; p <= $past(a, 2); end
  assign y = sum ^ mem[a][3:0];
  step_up u1 (.clk(clk), .a(a), .r(r));
  always @(negedge clk) deep: assert (p != 4'd9);
endmodule
