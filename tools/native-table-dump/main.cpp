// Prints the native command table as compiled, as a markdown table.
#include "native_table_dump.h"

#include <iostream>

int main()
{
    Parser::dumpNativeTable(std::cout);
    return 0;
}
