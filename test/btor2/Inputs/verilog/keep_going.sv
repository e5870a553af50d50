module keep_going(input clk, input en);
  reg [3:0] c = 0;
  always @(posedge clk) if (en && c < 9) c <= c + 1;
  always @* begin
    lt2: assert (c < 2);
    lt5: assert (c < 5);
    le9: assert (c <= 9);
    at3: cover (c == 3);
    at12: cover (c == 12);
  end
endmodule
