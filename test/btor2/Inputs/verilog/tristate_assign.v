module tristate_assign(input a, output y);
  assign y = 1'bz;
  always @* assert (y == a);
endmodule
