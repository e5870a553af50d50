module undeclared(input clk, input a);
  assign y = a;
`ifdef TOP_LEVEL
  top_level: assert property (@(posedge clk) y |-> tpyo);
`else
  always @(posedge clk) begin
    in_block: assert property (a |=> y && typo);
  end
`endif
endmodule
