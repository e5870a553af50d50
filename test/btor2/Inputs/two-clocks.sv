module top(input a, input b, input d, output reg p, output reg q,
           output reg n);
  always @(posedge a) p <= d;
  always @(posedge b) q <= d;
  always @(negedge a) n <= d;
  always @* assert (p || q || n || !d);
endmodule
