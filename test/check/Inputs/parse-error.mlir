verif.formal @a {} {
  %x = nonsense
}
