// Each module counts n = 0, 1, 2, ... from step 0; its statements fail, or
// are reached, at a known step.
module overlap(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  three: assert property (@(posedge clk) n == 3 |-> n == 4);
endmodule
module next(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  assert property (@(posedge clk) n == 3 |=> n == 5);
endmodule
module range(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  assert property (@(posedge clk) n == 2 |-> ##[1:3] n == 9);
endmodule
module repeat3(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  assert property (@(posedge clk) n >= 2 [*3] |=> n != 6);
endmodule
module past(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  assert property (@(posedge clk) ##1 n == $past(n) + 4'd1);
  assert property (@(posedge clk) ##2 $past(n, 2) + 4'd2 == n);
endmodule
module reach(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  hit: cover property (@(posedge clk) n == 2 ##1 n == 3 ##[1:2] n == 5);
  miss: cover property (@(posedge clk) n == 2 ##1 n == 4);
endmodule
// The concurrent form fails in the cycle it sees n == 3; the immediate one,
// sampled by Yosys through a register, one cycle later.
module forms(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  always @(posedge clk) begin
    immediate: assert (n != 3);
    concurrent: assert property (n != 3);
  end
endmodule
module immediate(input clk);
  reg [3:0] n = 0;
  always @(posedge clk) n <= n + 1;
  always @(posedge clk) immediate: assert (n != 3);
endmodule
// The assumption keeps `a` from being 1 twice in a row.
module assumed(input clk, input a);
  reg r = 0;
  always @(posedge clk) r <= a;
  assume property (@(posedge clk) a |=> !a);
  assert property (@(posedge clk) !(a && r));
endmodule
