#include "app/Player.h"

int main(int argc, char** argv) { return Tessary::RunPlayerCommandLine(argc, argv); }
