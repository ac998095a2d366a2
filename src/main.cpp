// molsite: turns a list of molecular data sets into a static web site of JSmol viewer pages.
int main() {
  return 0;
}
