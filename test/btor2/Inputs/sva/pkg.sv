package defs; endpackage
