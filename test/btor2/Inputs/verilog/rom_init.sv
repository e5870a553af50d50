module rom_init (input wire clk, input wire [2:0] addr, output reg [7:0] data = 0);
  reg [7:0] mem [0:7];
  integer i;
  initial for (i = 0; i < 8; i = i + 1) mem[i] = i * 3;
  always @(posedge clk) data <= mem[addr];
  always @* small: assert (data <= 8'd18);
endmodule
