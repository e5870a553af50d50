`define BOUND_OF(x) ((x) + `SLACK)
