module sub (input clk, input [3:0] n);
`ifdef STEP_CHECK
  always @(posedge clk) begin
    step: assert property (n == 3 |=> n != 4);
  end
`else
  four: cover property (@(posedge clk) n == 4);
`endif
endmodule
