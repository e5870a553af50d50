package limits;
  parameter int LIMIT = 9;
endpackage
