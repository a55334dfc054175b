// The operations that change the topology of an existing mesh: contracting
// an edge or a face to a point, dividing an edge or a face at a point,
// rotating an edge inside its two faces, reversing an edge or a face, and
// refining a face into four. They are built on the creation, erase and
// detach operations, so records leave and enter the arrays the same way
// everywhere and only records the mesh owns are freed.
#include <mora/R3Mesh.h>

#include <utility>

#include <mora/GeometryConstants.h>
#include <mora/PlaneMeets.h>
#include <mora/R3LineSegment.h>

namespace mora {

namespace {

R3MeshVertex *FarEnd(const R3MeshEdge *edge, const R3MeshVertex *vertex)
{
  return edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0];
}

R3MeshFace *FaceAcross(const R3MeshEdge *edge, const R3MeshFace *face)
{
  return edge->face[0] == face ? edge->face[1] : edge->face[0];
}

// The corner of the face that is no end point of the edge.
R3MeshVertex *OppositeCorner(const R3MeshFace *face, const R3MeshEdge *edge)
{
  for (R3MeshVertex *corner : face->vertex)
    if (corner != edge->vertex[0] && corner != edge->vertex[1]) return corner;
  return nullptr;
}

// A face seen from one of its edges a-b: the corner opposite the edge and the
// face's edges at a and at b other than the edge itself. Read from the face's
// own arrays by the edge's index, which spares the edge searches of
// CornerEdge and gives the same edges.
struct FaceAround {
  R3MeshVertex *corner;
  R3MeshEdge *atA, *atB;
};

FaceAround Around(const R3MeshFace *face, const R3MeshEdge *edge)
{
  int i = face->edge[0] == edge ? 0 : face->edge[1] == edge ? 1 : 2;
  R3MeshEdge *next = face->edge[(i + 1) % 3], *previous = face->edge[(i + 2) % 3];
  // edge[i] joins vertex[i] and vertex[i+1]; next leaves vertex[i+1],
  // previous arrives at vertex[i].
  if (face->vertex[i] == edge->vertex[0]) return {face->vertex[(i + 2) % 3], previous, next};
  return {face->vertex[(i + 2) % 3], next, previous};
}

// One face beside an edge a-b that is being contracted: its edges at a and at
// b other than the contracted one, the faces across those two edges and the
// corner opposite the edge. All null when there is no face on that side.
struct ContractionSide {
  R3MeshFace *face = nullptr;
  R3MeshEdge *aEdge = nullptr, *bEdge = nullptr;
  R3MeshFace *acrossA = nullptr, *acrossB = nullptr;
  R3MeshVertex *corner = nullptr;
};

ContractionSide SideOf(R3MeshEdge *edge, int side)
{
  ContractionSide s;
  s.face = edge->face[side];
  if (!s.face) return s;
  FaceAround around = Around(s.face, edge);
  s.aEdge = around.atA;
  s.bEdge = around.atB;
  s.acrossA = FaceAcross(s.aEdge, s.face);
  s.acrossB = FaceAcross(s.bEdge, s.face);
  s.corner = around.corner;
  return s;
}

// Whether contracting the edge would leave a mesh whose records no longer
// describe a surface: a vertex other than the two opposite corners joined to
// both end points (its two edges would become one), a second edge between
// the end points (it would become a loop), or one corner opposite the edge on
// both sides (the two faces share all their edges and would fold onto one
// edge with nothing on either side).
bool ContractionRefused(const R3MeshEdge *edge, const ContractionSide &left, const ContractionSide &right)
{
  const R3MeshVertex *a = edge->vertex[0], *b = edge->vertex[1];
  if (a == b) return true;
  if (left.face && right.face && left.corner == right.corner) return true;
  // The vertices have few edges each, so comparing every pair of far ends is
  // cheaper than marking them.
  for (int i = 0; i < a->edges.NEntries(); i++) {
    const R3MeshEdge *ea = a->edges.Kth(i);
    if (ea == left.aEdge || ea == right.aEdge) continue;
    const R3MeshVertex *far = FarEnd(ea, a);
    if (far == b && ea != edge) return true;
    for (int j = 0; j < b->edges.NEntries(); j++) {
      const R3MeshEdge *eb = b->edges.Kth(j);
      if (eb == left.bEdge || eb == right.bEdge) continue;
      if (FarEnd(eb, b) == far) return true;
    }
  }
  return false;
}

// In the face across a contracted edge's side, the edge at b gives way to the
// edge at a, which takes over the side the contracted face held.
void MendSide(const ContractionSide &side)
{
  if (!side.face) return;
  R3MeshEdge *keep = side.aEdge;
  keep->face[keep->face[0] == side.face ? 0 : 1] = side.acrossB;
  if (!side.acrossB) return;
  for (R3MeshEdge *&edge : side.acrossB->edge)
    if (edge == side.bEdge) edge = keep;
}

bool Contains(const R3MeshVertex *const *list, int n, const R3MeshVertex *vertex)
{
  for (int i = 0; i < n; i++)
    if (list[i] == vertex) return true;
  return false;
}

// Whether contracting the face's corners p and q into one vertex v and then v
// with the third corner r would be refused at the second step. Answered on
// the mesh as it is, before the first step: the second edge v-r has the
// faces across f's edges r-p and q-r beside it, with their opposite corners
// s1 and s2, and v has the neighbours of p and q.
bool SecondContractionRefused(const R3MeshFace *face)
{
  const R3MeshVertex *p = face->vertex[0], *q = face->vertex[1], *r = face->vertex[2];
  const R3MeshEdge *rp = face->edge[2], *qr = face->edge[1];
  const R3MeshFace *g1 = FaceAcross(rp, face), *g2 = FaceAcross(qr, face);
  const R3MeshVertex *s1 = g1 ? OppositeCorner(g1, rp) : nullptr;
  const R3MeshVertex *s2 = g2 ? OppositeCorner(g2, qr) : nullptr;
  if (s1 && s1 == s2) return true;
  const R3MeshVertex *skip_v[5] = {p, q, r, s1, s2};
  const R3MeshVertex *skip_r[2] = {p, q};
  for (const R3MeshVertex *end : {p, q}) {
    for (int i = 0; i < end->edges.NEntries(); i++) {
      const R3MeshVertex *w = FarEnd(end->edges.Kth(i), end);
      if (Contains(skip_v, 5, w)) continue;
      for (int j = 0; j < r->edges.NEntries(); j++) {
        const R3MeshVertex *x = FarEnd(r->edges.Kth(j), r);
        if (x == w && !Contains(skip_r, 2, x)) return true;
      }
    }
  }
  return false;
}

void CopyAttributes(R3MeshFace *face, int material, int segment)
{
  face->material = material;
  face->segment = segment;
}

}  // namespace

R3MeshVertex *R3Mesh::ContractEdge(R3MeshEdge *edge)
{
  return ContractEdge(edge, Midpoint(edge->vertex[0]->position, edge->vertex[1]->position));
}

// Vertex a = vertex[0] survives at the point, b = vertex[1] goes with the
// edge and the faces beside it, and of each face's two other edges the one at
// b goes too. A side without a face, or without a face across one of its
// edges, has nothing to mend: on a border the contraction removes one face
// and two edges.
R3MeshVertex *R3Mesh::ContractEdge(R3MeshEdge *edge, const R3Point &point)
{
  R3MeshVertex *a = edge->vertex[0], *b = edge->vertex[1];
  ContractionSide left = SideOf(edge, 0), right = SideOf(edge, 1);
  if (ContractionRefused(edge, left, right)) return nullptr;

  a->edges.Remove(edge);
  for (int i = 0; i < b->edges.NEntries(); i++) {
    R3MeshEdge *eb = b->edges.Kth(i);
    if (eb != edge && eb != left.bEdge && eb != right.bEdge) a->edges.Insert(eb);
  }
  if (left.face) left.corner->edges.Remove(left.bEdge);
  if (right.face) right.corner->edges.Remove(right.bEdge);

  for (int i = 0; i < b->edges.NEntries(); i++) {
    R3MeshEdge *eb = b->edges.Kth(i);
    for (R3MeshVertex *&end : eb->vertex)
      if (end == b) end = a;
    for (R3MeshFace *face : eb->face) {
      if (!face) continue;
      for (R3MeshVertex *&corner : face->vertex)
        if (corner == b) corner = a;
    }
  }

  MendSide(left);
  MendSide(right);

  if (left.face) DetachFace(left.face);
  if (right.face) DetachFace(right.face);
  if (left.bEdge) DetachEdge(left.bEdge);
  if (right.bEdge) DetachEdge(right.bEdge);
  DetachEdge(edge);
  DetachVertex(b);

  MoveVertex(a, point);
  return a;
}

R3MeshVertex *R3Mesh::ContractFace(R3MeshFace *face)
{
  return ContractFace(face, FaceCentroid(face));
}

// Two edge contractions. Both are tested before the first is made, so a
// face whose second contraction would be refused is refused as a whole and
// the mesh stays as it was.
R3MeshVertex *R3Mesh::ContractFace(R3MeshFace *face, const R3Point &point)
{
  R3MeshVertex *r = face->vertex[2];
  R3MeshEdge *first = EdgeBetween(face->vertex[0], face->vertex[1]);
  if (!first) return nullptr;
  if (ContractionRefused(first, SideOf(first, 0), SideOf(first, 1))) return nullptr;
  if (SecondContractionRefused(face)) return nullptr;
  R3MeshVertex *v = ContractEdge(first, point);
  if (!v) return nullptr;
  R3MeshEdge *second = EdgeBetween(v, r);
  if (!second) return nullptr;
  return ContractEdge(second, point);
}

// Null unless the edge crosses the plane strictly between its end points
// (more than 1e-6 from either). An edge lying in the plane is not divided.
// The crossing is measured against the end points' distance, not the cached
// length, which may be stale.
R3MeshVertex *R3Mesh::DivideEdge(R3MeshEdge *edge, const R3Plane &plane)
{
  R3LineSegment segment(edge->vertex[0]->position, edge->vertex[1]->position);
  R3Point crossing;
  double t = 0;
  if (SegmentPlaneMeet(segment, plane, &crossing, &t) != 1) return nullptr;
  if (IsZeroWithinEpsilon(t) || IsZeroWithinEpsilon(t - segment.length)) return nullptr;
  return DivideEdge(edge, crossing);
}

// The faces beside the edge are erased with it and each re-made as two
// faces on the new vertex m, with the old face's material and segment. g
// runs from a to m and h from m to b.
R3MeshVertex *R3Mesh::DivideEdge(R3MeshEdge *edge, const R3Point &point, R3MeshEdge **out1, R3MeshEdge **out2)
{
  R3MeshVertex *a = edge->vertex[0], *b = edge->vertex[1];
  R3MeshVertex *m = NewVertex(point);

  struct Side {
    R3MeshFace *face;
    R3MeshVertex *corner = nullptr;
    R3MeshEdge *atA = nullptr, *atB = nullptr;
    int material = -1, segment = 0;
  } left{edge->face[0]}, right{edge->face[1]};
  for (Side *side : {&left, &right}) {
    if (!side->face) continue;
    FaceAround around = Around(side->face, edge);
    side->corner = around.corner;
    side->atA = around.atA;
    side->atB = around.atB;
    side->material = side->face->material;
    side->segment = side->face->segment;
  }
  if (left.face) EraseFace(left.face);
  if (right.face) EraseFace(right.face);
  EraseEdge(edge);
  m->edges.Resize(2 + (left.face != nullptr) + (right.face != nullptr));  // as in DivideFace

  R3MeshEdge *g = NewEdge(a, m);
  R3MeshEdge *h = NewEdge(m, b);
  // A side's face, running from x to y along the edge, becomes the faces
  // (corner, x, m) and (corner, m, y) on a new edge from m to the corner.
  auto remake = [&](const Side &side, R3MeshVertex *x, R3MeshEdge *cx, R3MeshEdge *xm, R3MeshVertex *y,
                    R3MeshEdge *my, R3MeshEdge *yc) {
    if (!side.face) return;
    R3MeshEdge *spoke = NewEdge(m, side.corner);
    R3MeshFace *made[2] = {NewFace(side.corner, x, m, cx, xm, spoke), NewFace(side.corner, m, y, spoke, my, yc)};
    for (R3MeshFace *f : made)
      if (f) CopyAttributes(f, side.material, side.segment);
  };
  remake(left, a, left.atA, g, b, h, left.atB);
  remake(right, b, right.atB, h, a, g, right.atA);
  if (out1) *out1 = g;
  if (out2) *out2 = h;
  return m;
}

R3MeshVertex *R3Mesh::DivideEdge(R3MeshEdge *edge)
{
  return DivideEdge(edge, Midpoint(edge->vertex[0]->position, edge->vertex[1]->position));
}

// Replaces the diagonal a-b of the quadrilateral of its two faces with the
// diagonal between their opposite corners; both faces keep their records and
// attributes. Refused on a border, when the corners are already joined, and
// when both faces have the same opposite corner (the edge would become a
// loop).
bool R3Mesh::RotateEdge(R3MeshEdge *edge)
{
  R3MeshFace *left = edge->face[0], *right = edge->face[1];
  if (!left || !right) return false;
  R3MeshVertex *a = edge->vertex[0], *b = edge->vertex[1];
  FaceAround l = Around(left, edge), r = Around(right, edge);
  R3MeshVertex *cl = l.corner, *cr = r.corner;
  if (cl == cr || EdgeBetween(cl, cr)) return false;
  R3MeshEdge *al = l.atA, *bl = l.atB, *ar = r.atA, *br = r.atB;

  a->edges.Remove(edge);
  b->edges.Remove(edge);
  cl->edges.Insert(edge);
  cr->edges.Insert(edge);
  edge->vertex[0] = cl;
  edge->vertex[1] = cr;
  edge->length = 0;
  edge->flags &= ~R3MeshEdge::LengthValidFlag;

  BindFace(left, cl, cr, b, edge, br, bl);
  RefreshFacePlane(left);
  RefreshFaceBox(left);
  BindFace(right, cr, cl, a, edge, al, ar);
  RefreshFacePlane(right);
  RefreshFaceBox(right);
  return true;
}

R3MeshEdge *R3Mesh::ReverseEdge(R3MeshEdge *edge)
{
  std::swap(edge->vertex[0], edge->vertex[1]);
  std::swap(edge->face[0], edge->face[1]);
  return edge;
}

// Turns the corner order around (and the cached plane with it). The face
// keeps its sides on its edges: among neighbours that run consistently no
// choice of sides could keep the orientation rule, so the face's edges break
// it until the face is reversed back, which restores the mesh exactly.
R3MeshFace *R3Mesh::ReverseFace(R3MeshFace *face)
{
  std::swap(face->vertex[0], face->vertex[2]);
  std::swap(face->edge[0], face->edge[1]);
  face->plane.Flip();
  return face;
}

// The face gives way to three faces around a new vertex m at the point, each
// with the face's material and segment.
R3MeshVertex *R3Mesh::DivideFace(R3MeshFace *face, const R3Point &point, R3MeshFace **out1, R3MeshFace **out2,
                                 R3MeshFace **out3)
{
  R3MeshVertex *p = face->vertex[0], *q = face->vertex[1], *r = face->vertex[2];
  R3MeshEdge *pq = face->edge[0], *qr = face->edge[1], *rp = face->edge[2];
  int material = face->material, segment = face->segment;
  EraseFace(face);

  R3MeshVertex *m = NewVertex(point);
  // Its list grows to its final size at once: the same capacity as growing
  // edge by edge, without the allocations in between.
  m->edges.Resize(3);
  R3MeshEdge *pm = NewEdge(p, m), *qm = NewEdge(q, m), *rm = NewEdge(r, m);
  R3MeshFace *made[3] = {NewFace(m, p, q, pm, pq, qm), NewFace(m, q, r, qm, qr, rm), NewFace(m, r, p, rm, rp, pm)};
  for (R3MeshFace *f : made)
    if (f) CopyAttributes(f, material, segment);
  if (out1) *out1 = made[0];
  if (out2) *out2 = made[1];
  if (out3) *out3 = made[2];
  return m;
}

// Four faces with the face's material and segment in its place, on its
// corners and the midpoints of its edges; the faces across its edges are
// divided with them and keep their own attributes.
R3MeshFace *R3Mesh::RefineFace(R3MeshFace *face)
{
  R3MeshVertex *p = face->vertex[0], *q = face->vertex[1], *r = face->vertex[2];
  R3MeshEdge *pq = face->edge[0], *qr = face->edge[1], *rp = face->edge[2];
  int material = face->material, segment = face->segment;
  EraseFace(face);

  R3MeshVertex *mpq = DivideEdge(pq);
  R3MeshVertex *mqr = DivideEdge(qr);
  R3MeshVertex *mrp = DivideEdge(rp);
  R3MeshFace *made[4] = {NewFace(p, mpq, mrp), NewFace(q, mqr, mpq), NewFace(r, mrp, mqr), NewFace(mpq, mqr, mrp)};
  for (R3MeshFace *f : made)
    if (f) CopyAttributes(f, material, segment);
  return made[3];
}

}  // namespace mora
