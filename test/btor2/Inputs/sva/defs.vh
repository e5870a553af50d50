`define LIMIT 4'd9
