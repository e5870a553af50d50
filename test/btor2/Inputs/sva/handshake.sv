// A request is granted 1 to MAX cycles after it comes, unless a reset comes
// first: `fast` grants within three cycles, `slow` may take four.
module arbiter #(parameter MAX = 3)
    (input clk, input rst, input req, input [1:0] lat);
  reg busy = 0;
  reg [1:0] left = 0;
  wire gnt = busy && left == 0;
  always @(posedge clk)
    if (rst) busy <= 0;
    else if (gnt) busy <= 0;
    else if (busy) left <= left - 1;
    else if (req) begin busy <= 1; left <= lat < MAX ? lat : MAX - 1; end
  grant: assert property (@(posedge clk) disable iff (rst)
                          req && !busy |-> ##[1:3] gnt);
  once: assert property (@(posedge clk) gnt |=> !gnt);
endmodule

module fast(input clk, input rst, input req, input [1:0] lat);
  arbiter #(.MAX(3)) u(.clk(clk), .rst(rst), .req(req), .lat(lat));
endmodule

module slow(input clk, input rst, input req, input [1:0] lat);
  arbiter #(.MAX(4)) u(.clk(clk), .rst(rst), .req(req), .lat(lat));
endmodule

// Without `disable iff`, a reset after the request loses the grant.
module unguarded(input clk, input rst, input req, input [1:0] lat);
  reg busy = 0;
  reg [1:0] left = 0;
  wire gnt = busy && left == 0;
  always @(posedge clk)
    if (rst) busy <= 0;
    else if (gnt) busy <= 0;
    else if (busy) left <= left - 1;
    else if (req) begin busy <= 1; left <= lat < 3 ? lat : 2; end
  assert property (@(posedge clk) req && !busy |-> ##[1:3] gnt);
endmodule
