#include "timetable/TimetableChecks.h"

#include <gtest/gtest.h>

namespace vorel::timetable {
namespace {

}  // namespace
}  // namespace vorel::timetable
