// Seeded random sequences of every editing operation on real closed and open
// meshes. After each step the independent checker runs; every refusal must
// leave the whole mesh as it was; every change must have its exact counts,
// keep V - E + F, keep a closed mesh closed and give new faces the material
// and segment of the faces they replace.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>

#include "ConsoleReports.h"
#include "MeshInvariants.h"
#include "MeshSnapshot.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// The order matters. The four contractions come first because the test picks among them with
// Pick(4), and kind_names, growing and refusable are indexed by these values. A new kind needs an
// entry in each of them, at the same place.
enum Kind {
  ContractEdgeAtMidpoint,
  ContractEdgeAtPoint,
  ContractFaceAtCentroid,
  ContractFaceAtPoint,
  DivideEdgeByPlane,
  DivideEdgeAtPoint,
  DivideEdgeAtMidpoint,
  RotateEdge,
  ReverseEdge,
  ReverseFaceTwice,
  DivideFace,
  RefineFace,
  KindCount
};

const char *const kind_names[KindCount] = {
    "ContractEdge at the midpoint", "ContractEdge at a point", "ContractFace at the centroid",
    "ContractFace at a point",      "DivideEdge by a plane",   "DivideEdge at a point",
    "DivideEdge at the midpoint",   "RotateEdge",              "ReverseEdge",
    "ReverseFace twice",            "DivideFace",              "RefineFace"};

struct Counts {
  int v, e, f;
  bool operator==(const Counts &o) const { return v == o.v && e == o.e && f == o.f; }
  // Unchanged by every operation here: dividing an edge with two faces adds 1 vertex, 3 edges and
  // 2 faces, and 1 - 3 + 2 = 0.
  int Euler() const { return v - e + f; }
};

// Lets PrintToString write the counts in words in a failure; without it gtest would show the raw
// bytes.
std::ostream &operator<<(std::ostream &out, const Counts &c)
{
  return out << c.v << " vertices, " << c.e << " edges, " << c.f << " faces";
}

Counts CountsOf(const R3Mesh &mesh) { return {mesh.vertices.NEntries(), mesh.edges.NEntries(), mesh.faces.NEntries()}; }

// Gives 2 inside the mesh, 1 on a border and 0 for an edge that has lost all its faces.
int FacesBeside(const R3MeshEdge *edge) { return (edge->face[0] != nullptr) + (edge->face[1] != nullptr); }

// Names the first edge without two faces, or returns an empty string for a closed mesh, so that an
// assertion against "" prints the edge.
std::string Unclosed(const R3Mesh &mesh)
{
  for (int i = 0; i < mesh.edges.NEntries(); i++)
    if (FacesBeside(mesh.edges[i]) != 2) return "edge " + std::to_string(i) + " has lost a face";
  return "";
}

// The test gives faces materials 0 to 4 and segments 0 to 6.
int AttributesOf(const R3MeshFace *face) { return face->material * 8 + face->segment; }

// Faces per material and segment.
std::vector<int> Attributes(const R3Mesh &mesh)
{
  // The highest index is 4 * 8 + 6 = 38. Segments stay below 8, so no two pairs of material and
  // segment share a slot.
  std::vector<int> sizes(40, 0);
  for (int i = 0; i < mesh.faces.NEntries(); i++) sizes[static_cast<size_t>(AttributesOf(mesh.faces[i]))]++;
  return sizes;
}

// A t below 0 or above 1 gives a point on the line beyond p or q, which the division by a plane
// makes use of.
R3Point Mix(const R3Point &p, const R3Point &q, double t) { return p + (q - p) * t; }

struct Sequence {
  const char *file;
  bool closed;
  int steps;  // the small mesh takes the most, the checks being as long as the mesh
};

// Holds the mesh and the random generator that all steps share. gtest makes a new fixture for each
// mesh file, so each run starts from the same seed. One draw more or less in any operation changes
// all the steps after it, and the distributions may give other numbers with another standard
// library.
class EditSequence : public testing::TestWithParam<Sequence> {
protected:
  R3Mesh mesh;
  std::mt19937 random{12345};

  // Gives 0 to n - 1; n must be at least 1, so the mesh must never run out of edges or faces.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
  R3MeshEdge *AnyEdge() { return mesh.edges[Pick(mesh.edges.NEntries())]; }
  R3MeshFace *AnyFace() { return mesh.faces[Pick(mesh.faces.NEntries())]; }
  R3Point InFace(const R3MeshFace *f)
  {
    double s = Uniform(0, 1), t = Uniform(0, 1);
    // Folds the pair back when its sum is above 1: 0.9 and 0.6 become 0.1 and 0.4. The corners
    // then weigh 0.54, 0.06 and 0.4, which add up to 1, so the point lies in the triangle.
    if (s + t > 1) s = 1 - s, t = 1 - t;
    return Mix(Mix(f->vertex[0]->position, f->vertex[1]->position, s), f->vertex[2]->position, t);
  }
  // Refreshes a few cached quantities, so that an operation that leaves one
  // stale behind shows in the checker.
  void RefreshSome(int n)
  {
    for (int i = 0; i < n; i++) {
      mesh.RefreshEdgeLength(AnyEdge());
      R3MeshFace *f = AnyFace();
      mesh.RefreshFacePlane(f);
      mesh.RefreshFaceBox(f);
    }
  }
  // One operation of the kind; false when it was refused.
  bool Apply(Kind kind, std::string &failure);
  // A face contraction refused as a whole must have had one of its two edge
  // contractions refused: they are tried one by one (and kept, the mesh
  // staying sound either way).
  std::string CheckFaceRefusal();

  // Set by Apply when it refuses a face contraction and read by CheckFaceRefusal straight after; a
  // later edit may remove the face.
  R3MeshFace *refused_face = nullptr;
  R3Point refused_point;
};

// Does one operation on a random edge or face and compares the result with what was counted
// beforehand. A wrong result is described in failure while the return value still says whether the
// mesh was changed, so the caller has to look at failure first.
bool EditSequence::Apply(Kind kind, std::string &failure)
{
  Counts before = CountsOf(mesh);
  // Each dividing case adds the faces it expects to this census before the edit, while the old
  // faces can still be read, and compares it with the mesh afterwards.
  auto attributes = Attributes(mesh);
  auto expect_counts = [&](int dv, int de, int df) {
    Counts now = CountsOf(mesh), want{before.v + dv, before.e + de, before.f + df};
    if (!(now == want)) failure = "counts " + testing::PrintToString(now) + ", want " + testing::PrintToString(want);
  };
  switch (kind) {
    case ContractEdgeAtMidpoint:
    case ContractEdgeAtPoint: {
      R3MeshEdge *edge = AnyEdge();
      R3MeshVertex *a = edge->vertex[0];
      // Read before the contraction, which removes the edge. With two faces beside it the mesh
      // loses 1 vertex, 3 edges and 2 faces; on a border 1, 2 and 1.
      int beside = FacesBeside(edge);
      R3Point point = Mix(a->position, edge->vertex[1]->position, Uniform(0, 1));
      R3MeshVertex *kept = kind == ContractEdgeAtPoint ? mesh.ContractEdge(edge, point) : mesh.ContractEdge(edge);
      if (!kept) return false;
      if (kept != a) failure = "the surviving vertex is not vertex[0]";
      expect_counts(-1, -1 - beside, -beside);
      return true;
    }
    case ContractFaceAtCentroid:
    case ContractFaceAtPoint: {
      R3MeshFace *face = AnyFace();
      R3Point point = InFace(face);
      // Keeps the point the mesh itself would use, so that after a refusal CheckFaceRefusal tries
      // the two edges at the same place.
      if (kind == ContractFaceAtCentroid) point = mesh.FaceCentroid(face);
      R3MeshVertex *kept = kind == ContractFaceAtPoint ? mesh.ContractFace(face, point) : mesh.ContractFace(face);
      if (!kept) {
        refused_face = face;
        refused_point = point;
        return false;
      }
      if (kind == ContractFaceAtPoint && !(kept->position.x == point.x && kept->position.z == point.z))
        failure = "the surviving vertex is not at the point";
      if (CountsOf(mesh).v != before.v - 2) failure = "not two vertices fewer";
      return true;
    }
    case DivideEdgeByPlane:
    case DivideEdgeAtPoint:
    case DivideEdgeAtMidpoint: {
      R3MeshEdge *edge = AnyEdge();
      R3MeshVertex *a = edge->vertex[0], *b = edge->vertex[1];
      int beside = FacesBeside(edge);
      // Each face beside the edge becomes two, so its material and segment are counted once more.
      for (R3MeshFace *f : edge->face)
        if (f) attributes[static_cast<size_t>(AttributesOf(f))]++;
      R3MeshVertex *m = nullptr;
      if (kind == DivideEdgeByPlane) {
        // Mostly a crossing inside the edge; sometimes beyond an end, at an
        // end, or a plane that holds the whole edge.
        R3Vector along = b->position - a->position;
        // The tilt is at most 0.3 * sqrt(3), about 0.52, of the edge's length, so the normal is
        // never square to the edge and the plane crosses its line at t alone.
        R3Vector normal = along + R3Vector(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)) * along.Length() * 0.3;
        double t = Uniform(-0.2, 1.2);
        int special = Pick(10);
        if (special == 0) t = 0;
        // This normal is square to the edge, so the plane holds the whole edge whatever t is.
        if (special == 1) normal = along.Cross(R3Vector(0.3, -0.5, 0.8));
        m = mesh.DivideEdge(edge, R3Plane(Mix(a->position, b->position, t), normal));
        if (!m) return false;
      } else if (kind == DivideEdgeAtPoint) {
        R3MeshEdge *g = nullptr, *h = nullptr;
        m = mesh.DivideEdge(edge, Mix(a->position, b->position, Uniform(0, 1)), &g, &h);
        if (!g || g->vertex[0] != a || g->vertex[1] != m || !h || h->vertex[0] != m || h->vertex[1] != b)
          failure = "the out edges are not a-m and m-b";
      } else {
        m = mesh.DivideEdge(edge);
      }
      expect_counts(1, 1 + beside, beside);
      if (Attributes(mesh) != attributes) failure = "the new faces do not carry the old faces' attributes";
      return true;
    }
    case RotateEdge: {
      if (!mesh.RotateEdge(AnyEdge())) return false;
      expect_counts(0, 0, 0);
      return true;
    }
    case ReverseEdge:
      mesh.ReverseEdge(AnyEdge());
      return true;
    case ReverseFaceTwice: {
      MeshSnapshot snapshot(mesh);
      R3MeshFace *face = AnyFace();
      mesh.ReverseFace(face);
      MeshCheck check;
      // Tells the checker that this face now runs against its edges; without that it would report
      // the mesh as broken.
      check.reversedFaces.insert(face);
      std::string broken = BrokenMeshInvariant(mesh, check);
      if (!broken.empty()) failure = "reversed once: " + broken;
      mesh.ReverseFace(face);
      std::string difference = snapshot.Difference(MeshSnapshot(mesh));
      if (!difference.empty()) failure = "reversed twice the mesh " + difference;
      return true;
    }
    case DivideFace: {
      R3MeshFace *face = AnyFace();
      auto kept = AttributesOf(face);
      // One face becomes three with the same attributes, hence two more.
      attributes[static_cast<size_t>(kept)] += 2;
      R3MeshFace *made[3] = {nullptr, nullptr, nullptr};
      R3MeshVertex *m = mesh.DivideFace(face, InFace(face), &made[0], &made[1], &made[2]);
      for (R3MeshFace *f : made) {
        if (!f || f->vertex[0] != m || AttributesOf(f) != kept) failure = "an out face is wrong";
      }
      expect_counts(1, 3, 2);
      if (Attributes(mesh) != attributes) failure = "the new faces do not carry the old faces' attributes";
      return true;
    }
    case RefineFace: {
      R3MeshFace *face = AnyFace();
      auto kept = AttributesOf(face);
      attributes[static_cast<size_t>(kept)] += 3;
      int across = 0;
      for (R3MeshEdge *edge : face->edge) {
        // The face on the other side of this edge; it is null on a border, where nothing across
        // gets divided.
        R3MeshFace *other = edge->face[0] == face ? edge->face[1] : edge->face[0];
        if (!other) continue;
        attributes[static_cast<size_t>(AttributesOf(other))]++;
        across++;
      }
      R3MeshFace *middle = mesh.RefineFace(face);
      if (!middle || AttributesOf(middle) != kept) failure = "the middle face is wrong";
      // With neighbours on all three sides this is 3 vertices, 9 edges and 6 faces more; with only
      // one neighbour it is 3, 7 and 4.
      expect_counts(3, 6 + across, 3 + across);
      if (Attributes(mesh) != attributes) failure = "the new faces do not carry the old faces' attributes";
      return true;
    }
    case KindCount:
      break;
  }
  return false;
}

// Returns an empty string when one of the two edge contractions is refused, which explains the
// refusal of the whole. If only the second is refused, the mesh stays one vertex smaller, so the
// caller must have compared it with its snapshot before this call.
std::string EditSequence::CheckFaceRefusal()
{
  // Taken before the first contraction, which removes the face.
  R3MeshVertex *r = refused_face->vertex[2];
  R3MeshEdge *first = mesh.EdgeBetween(refused_face->vertex[0], refused_face->vertex[1]);
  R3MeshVertex *v = mesh.ContractEdge(first, refused_point);
  if (!v) return "";
  std::string broken = BrokenMeshInvariant(mesh);
  if (!broken.empty()) return "after the first contraction: " + broken;
  if (mesh.ContractEdge(mesh.EdgeBetween(v, r), refused_point)) return "both contractions were allowed";
  return "";
}

}  // namespace

TEST_P(EditSequence, EveryStepKeepsTheMeshSound)
{
  const char *file = GetParam().file;
  bool closed = GetParam().closed;
  ASSERT_GT(mesh.LoadFile(DataPath(file).c_str(), printed), 0);
  // Varied attributes, so that copying the wrong face's shows.
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    // 5 and 7 have no common factor, so all 35 pairs occur before one repeats: face 35 is the
    // first to get the pair of face 0 again.
    mesh.faces[i]->material = i % 5;
    mesh.faces[i]->segment = i % 7;
  }
  ASSERT_EQ(BrokenMeshInvariant(mesh), "");
  if (closed) {
    ASSERT_EQ(Unclosed(mesh), "");
  }
  const int euler = CountsOf(mesh).Euler();
  const bool growing[KindCount] = {false, false, false, false, true, true, true, false, false, false, true, true};
  // Only these kinds may return false. The others must succeed every time, also at a border.
  const bool refusable[KindCount] = {true, true, true, true, true, false, false, true, false, false, false, false};
  std::array<int, KindCount> done{}, refused{};
  const R3Mesh empty;  // what is snapshotted before an operation that cannot refuse

  const int faces = mesh.faces.NEntries();
  for (int step = 0; step < GetParam().steps; step++) {
    Kind kind = static_cast<Kind>(Pick(KindCount));
    // Refused contractions would let the mesh grow, and every check with it.
    if (mesh.faces.NEntries() > faces + faces / 4 && growing[kind]) kind = static_cast<Kind>(Pick(4));
    SCOPED_TRACE(std::string(file) + " step " + std::to_string(step) + ": " + kind_names[kind]);
    RefreshSome(3);
    // Copying the mesh is only needed where a refusal can follow; the other kinds get a snapshot
    // of the empty mesh, which is never compared.
    MeshSnapshot before(refusable[kind] ? mesh : empty);
    std::string failure;
    bool changed = Apply(kind, failure);
    ASSERT_EQ(failure, "");
    if (!changed) {
      ASSERT_TRUE(refusable[kind]);
      ASSERT_EQ(before.Difference(MeshSnapshot(mesh)), "");
      if (kind == ContractFaceAtCentroid || kind == ContractFaceAtPoint) {
        ASSERT_EQ(CheckFaceRefusal(), "");
        ASSERT_EQ(BrokenMeshInvariant(mesh), "");
        ASSERT_EQ(CountsOf(mesh).Euler(), euler);
      }
      refused[kind]++;
      continue;
    }
    done[kind]++;
    ASSERT_EQ(BrokenMeshInvariant(mesh), "");
    ASSERT_EQ(CountsOf(mesh).Euler(), euler);
    if (closed) {
      ASSERT_EQ(Unclosed(mesh), "");
    }
  }
  for (int k = 0; k < KindCount; k++) {
    // Each kind must have succeeded at least once, so a mesh needs enough steps for that.
    EXPECT_GT(done[k], 0) << kind_names[k];
    std::printf("%s: %s %d done, %d refused\n", file, kind_names[k], done[k], refused[k]);
  }
  std::printf("%s: %d faces at the start, %d at the end\n", file, faces, mesh.faces.NEntries());
  EXPECT_GT(refused[ContractEdgeAtMidpoint] + refused[RotateEdge] + refused[DivideEdgeByPlane], 0);
}

INSTANTIATE_TEST_SUITE_P(RealMeshes, EditSequence,
                         testing::Values(Sequence{"spot.off", true, 4800}, Sequence{"blub_open.off", false, 3600},
                                         Sequence{"hand.off", false, 18000}),
                         [](const testing::TestParamInfo<Sequence> &info) {
                           // Cuts the name at the dot, as gtest allows only letters, digits and
                           // underscores in it: blub_open.off becomes blub_open.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });
