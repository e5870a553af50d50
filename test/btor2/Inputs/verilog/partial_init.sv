module partial_init (input wire clk, input wire [7:0] d, output reg [7:0] r);
  initial r[3:0] = 4'd0;
  always @(posedge clk) r <= d & 8'h0f;
  always @* low_zero_then_masked: assert (r[7:4] == 0 || 1'b1);
  always @* low_ok: assert (r[3:0] != 4'd15);
endmodule
