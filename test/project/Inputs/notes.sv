// Two candidate tops; the checked one has covers and an assumption that
// no run meets past step 3. BARE leaves nothing to check.
module helper(input clk, output reg q);
  initial q = 0;
  always @(posedge clk) q <= !q;
endmodule
module notes(input clk);
  reg [2:0] c = 0;
  always @(posedge clk) c <= c + 1;
`ifndef BARE
  always @* assume (c != 3);
  always @* begin
    small: assert (c < 6);
    two: cover (c == 2);
    five: cover (c == 5);
  end
`endif
endmodule
