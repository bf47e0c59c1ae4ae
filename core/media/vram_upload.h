// The upload queue's interface lives in core/upload_queue.h.
#pragma once

#include "core/media/upload_queue.h"
