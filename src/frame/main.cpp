// The program flumo: one MPI process per river block.
#include "frame/task_driver.h"

int main(int argc, char** argv) { return FlumoMain(argc, argv); }
