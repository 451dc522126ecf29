/*
 * Passes space and "-_()" to KrTextFilter as the extra characters allowed.
 */
#include "ui/widgets/KrFileNameFilter.h"

KrFileNameFilter::KrFileNameFilter() : KrTextFilter (" -_()")
{
}
