// A request is to be granted one to three cycles after it comes, unless a
// reset comes first; but a request in the cycle of a grant is lost, unless
// QUEUE keeps it.
module arbiter #(parameter QUEUE = 0) (input clk, input rst, input req,
                                       output gnt);
  reg busy = 0;
  reg [1:0] left = 0;
  assign gnt = busy && left == 0;
  always @(posedge clk)
    if (rst) busy <= 0;
    else if (busy) begin
      if (left == 0) begin
        busy <= QUEUE && req;
        left <= 2;
      end else left <= left - 1;
    end else if (req) begin
      busy <= 1;
      left <= 2;
    end
`ifdef FORMAL
  granted: assert property (@(posedge clk) disable iff (rst)
                            req |-> ##[1:3] gnt);
`endif
endmodule
