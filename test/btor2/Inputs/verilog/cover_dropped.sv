module cover_dropped (input wire clk, input wire en, output reg [2:0] q = 0);
  always @(posedge clk) if (en) q <= (q == 3'd5) ? 3'd0 : q + 1'b1;
  always @* q_ok: assert (q <= 3'd5);
  always @* reach4: cover (q == 3'd4);
  always @* reach7: cover (q == 3'd7);
endmodule
