// A request is to be granted one to three cycles after it comes, unless a
// reset comes first; but a request in the cycle of a grant is lost.
module arbiter(input clk, input rst, input req, output gnt);
  reg busy = 0;
  reg [1:0] left = 0;
  assign gnt = busy && left == 0;
  always @(posedge clk)
    if (rst) busy <= 0;
    else if (busy) begin
      if (left == 0) busy <= 0;
      else left <= left - 1;
    end else if (req) begin
      busy <= 1;
      left <= 2;
    end
  granted: assert property (@(posedge clk) disable iff (rst)
                            req |-> ##[1:3] gnt);
endmodule
