/*
 * Connects GreyImage::sample to the bilinear template, which clamps positions outside the picture.
 */
#include "core/raster/grey_image.h"

namespace lumik {

float GreyImage::sample(double x, double y) const { return bilinear(*this, x, y); }

}  // namespace lumik
