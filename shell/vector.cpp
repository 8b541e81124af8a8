#include "shell/vector.h"

#include "shell/log.h"
#include "shell/window_link.h"

void VectorOutOfRange(int index, int size) {
  ECLogF("err Vector外参照 [%d] ( %d , %d )", index, size, 16);
  ReportLogF("err Vector外参照 [%d] ( %d , %d )", index, size, 16);
  PostCloseToMainWindow();
}
