// A 16-entry FIFO: its occupancy never exceeds its size and always equals the
// distance between its pointers.
module fifo(input clk, input rst, input push, input pop, input [7:0] din,
            output [7:0] dout);
  reg [7:0] mem [0:15];
  reg [4:0] count = 0;
  reg [3:0] rd = 0, wr = 0;
  wire do_push = push && count != 5'd16;
  wire do_pop = pop && count != 5'd0;
  always @(posedge clk)
    if (rst) begin
      count <= 0; rd <= 0; wr <= 0;
    end else begin
      if (do_push) begin mem[wr] <= din; wr <= wr + 1'b1; end
      if (do_pop) rd <= rd + 1'b1;
      count <= count + do_push - do_pop;
    end
  assign dout = mem[rd];
  always @* full: assert (count <= 5'd16);
  always @* pointers: assert (wr - rd == count[3:0]);
endmodule
