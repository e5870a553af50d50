module rom_partial_init (input wire clk, input wire [1:0] addr, output reg [3:0] data = 0);
  reg [3:0] mem [0:3];
  initial begin mem[0] = 1; mem[1] = 2; end
  always @(posedge clk) data <= mem[addr];
  always @* small: assert (data != 4'd7);
endmodule
