  in_header: assert property (@(posedge clk) n != 4'd5);
