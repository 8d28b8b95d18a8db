// Draws the pictures of the region algebra that docs/geometry.md shows, from the library's own
// results: every rectangle drawn as a result is what the operation returned, so a picture cannot
// disagree with the library. Writes one SVG file per operation into the folder it is given:
//
//   zircore-pictures docs/images
//
// The output depends only on the library's results: the same library draws the same bytes.

#include <zir/core/math/Matrix.h>
#include <zir/core/math/Vector.h>
#include <zir/core/math/region_2d/BoundingRect.h>
#include <zir/core/math/region_2d/IntegerRect.h>
#include <zir/core/math/region_2d/PixelGeometry.h>
#include <zir/core/memory/ZIRString.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace ZIR;

namespace {

// Picture keeps these as bare pointers in its legend until svg() reads them, so they are literals
// that live as long as the program. Each one is written unchanged into a fill or stroke attribute
// and must be a valid SVG colour.
const char* const kFirst = "#3b78c2";  // the rectangle operated on
const char* const kSecond = "#e0892b"; // the argument
const char* const kResult = "#1f9e50"; // what the operation returned
const char* const kGhost = "#8a8a8a";  // everywhere
const char* const kRegion = "#c0392b"; // a region of interest

// Writes a coordinate with at most two decimals and no padding: 13.6 becomes "13.60" and then
// "13.6", and 10 becomes "10.00", then "10." and then "10". Coordinates and the figures in the
// legends both go through here, so they are rounded alike.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    std::string s = text;
    // The decimal point stops this loop, so zeros before it survive: "100.00" shrinks to "100."
    // and no further.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.001 prints as "-0.00" and is stripped to "-0"; it is shown
    // as a plain zero.
    return s == "-0" ? "0" : s;
}

std::string corners(const BoundingRect& r) {
    // An empty region has no corners worth printing, so it is named in words; the legend of the
    // everywhere and nowhere picture relies on this.
    if (r.isEmpty())
        return "empty";
    return "[" + number(r.minimum().x) + ", " + number(r.maximum().x) + "] x [" + number(r.minimum().y) +
           ", " + number(r.maximum().y) + "]";
}

// One picture: a window of the region plane drawn with x to the right and y downward (as the rows
// of an image), a unit grid, shapes, and a legend below.
class Picture {
public:
    // The window is given by its least and greatest corner in plane units. Its bounds should be
    // whole numbers, because grid() converts them to int. Shapes may be added in whatever order
    // suits the picture, but later ones cover earlier ones.
    Picture(std::string title, float x0, float y0, float x1, float y1)
        : title_(std::move(title)), view_(float2(x0, y0), float2(x1, y1)) {}

    // A rectangle of the plane, cut to the window (everywhere and half-planes included). Operands
    // are filled with a thin border, results are a thick dashed outline drawn on top, and a fill
    // without a border stands for a region that goes on beyond the window.
    enum Style { eOperand, eResult, eBeyond };
    void rect(const BoundingRect& r, const char* colour, Style style) {
        // Works on a copy, since intersect changes its object. Cutting to the window also turns
        // the infinite plane into finite coordinates that can be written to the file; a rectangle
        // wholly outside the window draws nothing.
        BoundingRect shown = r;
        shown.intersect(view_);
        if (shown.isEmpty())
            return;
        const float2 a = toPage(shown.minimum()), b = toPage(shown.maximum());
        // The result style closes the stroke-width attribute inside its own string and opens
        // stroke-dasharray, whose closing quote is the one the last string supplies. Changing
        // either string alone would break the element.
        body_ << "  <rect x=\"" << number(a.x) << "\" y=\"" << number(a.y) << "\" width=\""
              << number(b.x - a.x) << "\" height=\"" << number(b.y - a.y) << "\" fill=\""
              << (style == eResult ? "none" : colour) << "\" fill-opacity=\"0.28\" stroke=\""
              << (style == eBeyond ? "none" : colour) << "\" stroke-width=\""
              << (style == eResult ? "3.5\" stroke-dasharray=\"7 4" : "1.5") << "\"/>\n";
    }
    // Unlike rect, this does not cut to the window, so the caller must keep the points inside it.
    // They must run round the outline in order; SVG joins the last point to the first.
    void polygon(const std::vector<float2>& points, const char* colour) {
        body_ << "  <polygon points=\"";
        for (const float2& p : points) {
            const float2 q = toPage(p);
            body_ << number(q.x) << "," << number(q.y) << " ";
        }
        body_ << "\" fill=\"" << colour << "\" fill-opacity=\"0.28\" stroke=\"" << colour
              << "\" stroke-width=\"1.5\"/>\n";
    }
    // A text at a point of the plane.
    void label(const float2& at, const std::string& text, const char* anchor = "start", int size = 13) {
        // The point is the text's baseline, at its start, middle or end according to anchor. The
        // text goes into the XML as it stands, so a character such as & or < must arrive already
        // escaped; the same holds for titles and legend lines.
        const float2 q = toPage(at);
        body_ << "  <text x=\"" << number(q.x) << "\" y=\"" << number(q.y) << "\" fill=\"#333\" font-size=\""
              << size << "\" text-anchor=\"" << anchor << "\">" << text << "</text>\n";
    }
    void dot(const float2& at, const char* colour) {
        const float2 q = toPage(at);
        body_ << "  <circle cx=\"" << number(q.x) << "\" cy=\"" << number(q.y) << "\" r=\"3.5\" fill=\""
              << colour << "\"/>\n";
    }
    // A legend line with a swatch in the style of the shape it names, or without one (a note).
    void legend(const char* colour, Style style, const std::string& text) {
        legend_.push_back(Entry{colour, style, text});
    }
    // The null colour is what marks a note: svg() then leaves out the swatch and never looks at
    // the style.
    void note(const std::string& text) { legend_.push_back(Entry{nullptr, eOperand, text}); }

    // Assembles the page from the stored parts without changing them, so it can be called on a
    // temporary picture. Size and legend position depend on the window and on the number of legend
    // lines, which is why the legend is kept apart from the body until now.
    std::string svg() const {
        // Wide enough for the plot and for the longest legend line (about 7.5 pixels a character).
        std::size_t longest = title_.size();
        for (const Entry& e : legend_)
            longest = std::max(longest, e.text.size() + 5);
        // For the window from (-3, -3) to (14, 13) the plot needs 17 * 22 + 2 * 34 = 442 pixels,
        // so a line counted as 54 characters or more (34 + 405 + 10 = 449) widens the page.
        const float w = std::max((view_.maximum().x - view_.minimum().x) * kScale + 2 * kMargin,
                                 kMargin + 7.5f * static_cast<float>(longest) + 10);
        const float plotBottom = kTop + (view_.maximum().y - view_.minimum().y) * kScale;
        // With the same window plotBottom is 40 + 16 * 22 = 392, and three legend lines give a
        // height of 482. Their baselines are at 424, 444 and 464, which leaves 18 pixels below the
        // last.
        const float h = plotBottom + 30 + 20 * static_cast<float>(legend_.size());
        std::ostringstream os;
        os << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(w) << "\" height=\"" << number(h)
           << "\" viewBox=\"0 0 " << number(w) << " " << number(h)
           << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
           << "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
           << "  <text x=\"" << number(kMargin)
           << "\" y=\"22\" font-size=\"15\" font-weight=\"bold\" fill=\"#222\">" << title_ << "</text>\n";
        // SVG paints in document order, so the grid has to come before the body or its lines would
        // run over the shapes.
        grid(os);
        os << body_.str();
        float y = plotBottom + 32;
        for (const Entry& e : legend_) {
            if (e.colour != nullptr)
                os << "  <rect x=\"" << number(kMargin) << "\" y=\"" << number(y - 11)
                   << "\" width=\"22\" height=\"13\" fill=\"" << (e.style == eResult ? "none" : e.colour)
                   << "\" fill-opacity=\"0.28\" stroke=\"" << (e.style == eBeyond ? "none" : e.colour)
                   << "\" stroke-width=\"" << (e.style == eResult ? "2.5\" stroke-dasharray=\"5 3" : "1.5")
                   << "\"/>\n";
            // Notes are indented like the lines with a swatch, so all legend text starts in one
            // column.
            os << "  <text x=\"" << number(kMargin + 30) << "\" y=\"" << number(y)
               << "\" font-size=\"13\" fill=\"#222\">" << e.text << "</text>\n";
            y += 20;
        }
        os << "</svg>\n";
        return os.str();
    }

private:
    // Pixels per plane unit, then the space left of the plot and above it. The top space holds the
    // title and the x numbers, the left one the y numbers, so shrinking either would push text off
    // the page or into the title.
    static constexpr float kScale = 22.0f, kMargin = 34.0f, kTop = 40.0f;
    struct Entry {
        const char* colour;
        Style style;
        std::string text;
    };

    // Maps a plane point to page pixels. With the window starting at (-3, -3), the origin lands on
    // (34 + 66, 40 + 66) = (100, 106). No axis is flipped, because y grows downward in both
    // systems.
    float2 toPage(const float2& p) const {
        return float2(kMargin + (p.x - view_.minimum().x) * kScale,
                      kTop + (p.y - view_.minimum().y) * kScale);
    }
    // The unit grid with the axes through 0, a number every other line, and the axis names.
    void grid(std::ostream& os) const {
        const int x0 = static_cast<int>(view_.minimum().x), x1 = static_cast<int>(view_.maximum().x);
        const int y0 = static_cast<int>(view_.minimum().y), y1 = static_cast<int>(view_.maximum().y);
        const float2 lo = toPage(view_.minimum()), hi = toPage(view_.maximum());
        for (int x = x0; x <= x1; ++x) {
            const float px = toPage(float2(static_cast<float>(x), 0)).x;
            line(os, float2(px, lo.y), float2(px, hi.y), x == 0);
            // The remainder test also holds for negative numbers: -2 gets a number, -3 does not.
            // The last line is left without one, since the axis name is written there.
            if (x % 2 == 0 && x < x1)
                os << "  <text x=\"" << number(px) << "\" y=\"" << number(lo.y - 4)
                   << "\" font-size=\"10\" fill=\"#777\" text-anchor=\"middle\">" << x << "</text>\n";
        }
        for (int y = y0; y <= y1; ++y) {
            const float py = toPage(float2(0, static_cast<float>(y))).y;
            line(os, float2(lo.x, py), float2(hi.x, py), y == 0);
            // The 3.5 pixels lower the baseline so that the number looks centred on its line.
            if (y % 2 == 0 && y < y1)
                os << "  <text x=\"" << number(lo.x - 5) << "\" y=\"" << number(py + 3.5f)
                   << "\" font-size=\"10\" fill=\"#777\" text-anchor=\"end\">" << y << "</text>\n";
        }
        os << "  <text x=\"" << number(hi.x - 2) << "\" y=\"" << number(lo.y - 4)
           << "\" font-size=\"12\" fill=\"#555\" text-anchor=\"end\">x &#8594;</text>\n"
           << "  <text x=\"" << number(lo.x - 5) << "\" y=\"" << number(hi.y - 2)
           << "\" font-size=\"12\" fill=\"#555\" text-anchor=\"end\">y &#8595;</text>\n";
    }
    // Takes page coordinates that toPage has already mapped, not points of the plane.
    static void line(std::ostream& os, const float2& a, const float2& b, bool axis) {
        os << "  <line x1=\"" << number(a.x) << "\" y1=\"" << number(a.y) << "\" x2=\"" << number(b.x)
           << "\" y2=\"" << number(b.y) << "\" stroke=\"" << (axis ? "#999" : "#e4e4e4")
           << "\" stroke-width=\"1\"/>\n";
    }

    std::string title_;
    BoundingRect view_;
    // Finished SVG elements in drawing order, already in page coordinates. A string stream can be
    // moved but not copied, so a Picture can be returned by value but not duplicated.
    std::ostringstream body_;
    std::vector<Entry> legend_;
};

BoundingRect R(float x0, float y0, float x1, float y1) {
    return BoundingRect(float2(x0, y0), float2(x1, y1));
}

// The first operand, the argument and the result of a binary operation, each with its legend.
Picture binary(const std::string& title, const BoundingRect& a, const BoundingRect& b,
               const BoundingRect& result, const std::string& operation) {
    // The window leaves room around operands that lie between -1 and 12. The result is drawn last
    // so that its dashed outline stays visible where it coincides with an operand's edge.
    Picture p(title, -3, -3, 14, 13);
    p.rect(a, kFirst, Picture::eOperand);
    p.rect(b, kSecond, Picture::eOperand);
    p.rect(result, kResult, Picture::eResult);
    p.legend(kFirst, Picture::eOperand, "A = " + corners(a));
    p.legend(kSecond, Picture::eOperand, "B = " + corners(b));
    p.legend(kResult, Picture::eResult, operation + " = " + corners(result));
    return p;
}

// A rectangle and a structuring rectangle K about the origin, and the result.
Picture withKernel(const std::string& title, const BoundingRect& a, const BoundingRect& k,
                   const BoundingRect& result, const std::string& operation) {
    Picture p(title, -3, -3, 14, 13);
    p.rect(a, kFirst, Picture::eOperand);
    p.rect(k, kSecond, Picture::eOperand);
    // Marks the origin, because the offsets of K count from there and not from K's own corner.
    p.dot(float2(0, 0), kSecond);
    p.rect(result, kResult, Picture::eResult);
    p.legend(kFirst, Picture::eOperand, "A = " + corners(a));
    p.legend(kSecond, Picture::eOperand, "K = " + corners(k) + ", about the origin (the dot)");
    p.legend(kResult, Picture::eResult, operation + " = " + corners(result));
    return p;
}

struct Output {
    std::string name;
    std::string svg;
};

// Builds every picture in memory, one per block. The region operations change their object in
// place, so each block works on a copy and the shared operands stay intact for the legends and for
// later blocks.
std::vector<Output> draw() {
    std::vector<Output> out;
    const BoundingRect a = R(0, 0, 10, 10);
    const BoundingRect b = R(6, 5, 12, 11);
    {
        BoundingRect r = a;
        // Covers [0, 10] x [0, 10] and [6, 12] x [5, 11] with [0, 12] x [0, 11], including corners
        // that belong to neither.
        r.include(b);
        out.push_back(
            {"region-include.svg", binary("include: the covering rectangle", a, b, r, "A.include(B)").svg()});
    }
    {
        BoundingRect r = a;
        r.intersect(b);
        out.push_back(
            {"region-intersect.svg", binary("intersect: the common part", a, b, r, "A.intersect(B)").svg()});
    }
    {
        const BoundingRect cut = R(-1, -1, 11, 5);
        BoundingRect r = a;
        // The cut reaches from -1 to 11 in x, past both sides of A, so what remains is again a
        // rectangle: [0, 10] x [5, 10].
        r.subtract(cut);
        Picture p = binary("subtract that cuts: B spans A", a, cut, r, "A.subtract(B)");
        p.note("B covers A's whole width from its top edge down: that part is cut off");
        out.push_back({"region-subtract-cut.svg", p.svg()});
    }
    {
        const BoundingRect notch = R(3, 3, 7, 12);
        BoundingRect r = a;
        r.subtract(notch);
        Picture p = binary("subtract that cannot: a notch stays covered", a, notch, r, "A.subtract(B)");
        p.note("A without B is no rectangle: A stays whole, which covers it");
        out.push_back({"region-subtract-whole.svg", p.svg()});
    }
    const BoundingRect kernel = R(-2, -1, 2, 1);
    {
        const BoundingRect small = R(2, 3, 8, 8);
        BoundingRect r = small;
        // Each side moves out by K's reach in that direction: [2, 8] x [3, 8] becomes [0, 10] x
        // [2, 9].
        r.dilate(kernel);
        out.push_back(
            {"region-dilate.svg", withKernel("dilate: A grown by K", small, kernel, r, "A.dilate(K)").svg()});
    }
    {
        BoundingRect r = a;
        // Here the sides move in by the same reach, so [0, 10] x [0, 10] becomes [2, 8] x [1, 9].
        r.erode(kernel);
        out.push_back(
            {"region-erode.svg",
             withKernel("erode: where K, moved there, lies inside A", a, kernel, r, "A.erode(K)").svg()});
    }
    {
        // A turn by about 36.9 degrees (cos 0.8, sin 0.6) about the origin: exact in floats.
        float2x2 m;
        m(0, 0) = 0.8f;
        m(0, 1) = -0.6f;
        m(1, 0) = 0.6f;
        m(1, 1) = 0.8f;
        const BoundingRect before = R(3, 1, 10, 5);
        BoundingRect r = before;
        // The corners (3, 1), (10, 1), (10, 5) and (3, 5) turn to (1.8, 2.6), (7.4, 6.8), (5, 10)
        // and (-0.6, 5.8), whose bounding rectangle is [-0.6, 7.4] x [2.6, 10].
        r.transform(m);
        std::vector<float2> image;
        // The outline comes from the rectangle before the turn; r is already the bounding
        // rectangle of the image, and mapping its corners would turn it twice.
        for (const float2& c : before.convexHull())
            image.push_back(m * c);
        Picture p("transform: the bounding rectangle of the image", -3, -3, 14, 13);
        p.rect(before, kFirst, Picture::eOperand);
        p.polygon(image, kSecond);
        p.rect(r, kResult, Picture::eResult);
        p.legend(kFirst, Picture::eOperand, "A = " + corners(before));
        p.legend(kSecond, Picture::eOperand, "the image of A under M = [[0.8, -0.6], [0.6, 0.8]]");
        p.legend(kResult, Picture::eResult, "A.transform(M) = " + corners(r));
        p.note("M turns by 36.9 degrees about the origin (clockwise here: y grows downward)");
        out.push_back({"region-transform.svg", p.svg()});
    }
    {
        const BoundingRect c = R(2, 2, 8, 6);
        // The three cases show the neutral and absorbing elements: everywhere intersected with B
        // gives B, B intersected with nowhere gives nowhere, and nowhere extended by B gives B.
        BoundingRect kept = BoundingRect::infinitePlane();
        kept.intersect(c);
        BoundingRect none = c;
        none.intersect(BoundingRect());
        BoundingRect grown;
        grown.include(c);
        Picture p("everywhere and nowhere", -3, -3, 14, 13);
        p.rect(BoundingRect::infinitePlane(), kGhost, Picture::eBeyond);
        p.rect(c, kSecond, Picture::eOperand);
        p.rect(kept, kResult, Picture::eResult);
        p.label(float2(13.6f, -1.9f), "everywhere goes on to infinity", "end");
        p.legend(kGhost, Picture::eBeyond, "everywhere = BoundingRect::infinitePlane()");
        p.legend(kSecond, Picture::eOperand, "B = " + corners(c));
        p.legend(kResult, Picture::eResult, "everywhere.intersect(B) = " + corners(kept));
        p.note("nowhere = BoundingRect(), the empty region: nothing to draw");
        p.note("B.intersect(nowhere) = " + corners(none) + ";  nowhere.include(B) = " + corners(grown));
        out.push_back({"region-nowhere-everywhere.svg", p.svg()});
    }
    {
        const BoundingRect region = R(1.3f, 0.6f, 11.6f, 7.4f);
        // Rounds outward to whole pixels: x from 1.3 to 11.6 becomes 1 to 12, and y from 0.6 to
        // 7.4 becomes 0 to 8, a block of 11 x 8 pixels.
        const IntegerRect block = pixelBlockOf(region);
        Picture p("a region's pixel block and its 4 x 3 tiles", -3, -3, 14, 13);
        // The tiles in alternating colours, each numbered in walking order.
        int n = 0;
        for (const IntegerRect& tile : tiles(block, size2(4, 3))) {
            const BoundingRect covered = boundingRectOf(tile);
            p.rect(covered, n % 2 == 0 ? kFirst : kSecond, Picture::eOperand);
            // The added 0.3 units, 6.6 pixels, lower the baseline so that the number sits in the
            // middle of the tile.
            const float2 centre((covered.minimum().x + covered.maximum().x) * 0.5f,
                                (covered.minimum().y + covered.maximum().y) * 0.5f + 0.3f);
            // The count rises only here, after the colour was chosen from it, so colours go by 0,
            // 1, 2 and labels by 1, 2, 3.
            p.label(centre, std::to_string(++n), "middle", 15);
        }
        p.rect(boundingRectOf(block), kResult, Picture::eResult);
        p.rect(region, kRegion, Picture::eResult);
        // A point on a grid corner touches the pixel after it.
        const BoundingRect point = R(4, 10, 4, 10);
        p.rect(boundingRectOf(pixelBlockOf(point)), kResult, Picture::eResult);
        // A rectangle of zero width and height would not be rendered, so the point is shown as a
        // dot.
        p.dot(float2(4, 10), kRegion);
        p.legend(kRegion, Picture::eResult, "the region " + corners(region) + ", and the point (4, 10)");
        p.legend(kResult, Picture::eResult,
                 "pixelBlockOf(region) = " + convertString(block.toString()) + "; the point's: one pixel");
        p.legend(kFirst, Picture::eOperand,
                 "tiles(block, size2(4, 3)), row by row, numbered in walking order");
        p.note("pixel (i, j) is the square [i, i + 1] x [j, j + 1]; y grows downward");
        out.push_back({"region-pixels-tiles.svg", p.svg()});
    }
    {
        const BoundingRect region = R(1.3f, 0.6f, 11.6f, 7.4f);
        // For this region, rounding out gives [1, 12] x [0, 8] and rounding in gives [2, 11] x [1,
        // 7]; the region's own edges run between the two.
        const IntegerRect touched = pixelBlockOf(region), inner = innerPixelBlockOf(region);
        Picture p("the pixels a region touches and those wholly inside it", -3, -3, 14, 13);
        p.rect(boundingRectOf(inner), kFirst, Picture::eOperand);
        p.rect(boundingRectOf(touched), kResult, Picture::eResult);
        p.rect(region, kRegion, Picture::eResult);
        // A region thinner than a pixel touches a column but holds no whole pixel.
        const BoundingRect thin = R(4.2f, 9.5f, 4.8f, 12.5f);
        p.rect(thin, kRegion, Picture::eResult);
        p.rect(boundingRectOf(pixelBlockOf(thin)), kResult, Picture::eResult);
        p.legend(kRegion, Picture::eResult,
                 "the region " + corners(region) + ", and a thin one " + corners(thin));
        p.legend(kResult, Picture::eResult,
                 "pixelBlockOf(region) = " + convertString(touched.toString()) + ": rounded out");
        p.legend(kFirst, Picture::eOperand,
                 "innerPixelBlockOf(region) = " + convertString(inner.toString()) + ": rounded in");
        p.note("the thin region touches 3 pixels; innerPixelBlockOf(thin) = " +
               convertString(innerPixelBlockOf(thin).toString()));
        out.push_back({"region-pixels-inner.svg", p.svg()});
    }
    return out;
}

} // namespace

// Returns 2 for a wrong call, 1 when a file cannot be written and 0 otherwise. The folder must
// already exist, as opening a file does not create it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (const Output& o : draw()) {
        const std::string path = folder + "/" + o.name;
        // Binary mode keeps line ends as they are, so the bytes do not depend on the platform. An
        // existing file of that name is replaced.
        std::ofstream file(path, std::ios::binary);
        file << o.svg;
        // A failed open leaves the stream in a failed state and the insertion does not clear it,
        // so no separate test is needed after opening. Files written before the failure stay in
        // place.
        if (!file) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        std::cout << path << "\n";
    }
    return 0;
}
