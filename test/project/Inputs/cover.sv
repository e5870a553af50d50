// Covers reached at different depths; BREAK adds an assertion that fails.
module cover_demo(input clk, input a, output reg [3:0] c);
  initial c = 0;
  always @(posedge clk) c <= c + a;
  always @(posedge clk) begin
    c3: cover (c == 3);
    c15: cover (c == 4'd15 && a);
`ifdef BREAK
    ok: assert (c != 9);
`endif
  end
endmodule
