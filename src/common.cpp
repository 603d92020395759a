#include "common.h"

#include <cstdio>

int ReadFileByte(void *pFile) {
    int c = std::fgetc(static_cast<std::FILE *>(pFile));
    return c == EOF ? -1 : c;
}
