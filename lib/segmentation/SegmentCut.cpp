#include <mora/SegmentCut.h>

#include <algorithm>
#include <climits>

namespace mora {

namespace {

// Calls visit(face) for each occurrence of a path vertex of the table's
// records in use and each of its edges, with the face in which the edge
// runs towards the vertex, when there is one.
template <class Visit>
void FacesBesidePaths(const CutTable &table, Visit visit)
{
  for (int c = 0; c < table.ncuts; c++) {
    for (const std::unique_ptr<VertexPath> &owned : table.cuts[c].paths) {
      const VertexPath &path = *owned;
      for (int k = 0; k < path.vertices.NEntries(); k++) {
        const R3MeshVertex *v = path.vertices.Kth(k);
        for (int e = 0; e < v->edges.NEntries(); e++) {
          const R3MeshEdge *edge = v->edges.Kth(e);
          const R3MeshFace *face = (v == edge->vertex[0]) ? edge->face[1] : edge->face[0];
          if (face) visit(face->id);
        }
      }
    }
  }
}

}  // namespace

int SegmentUnderPaths(const R3Mesh &, const SegmentLabels &labels, const CutTable &table)
{
  const int nsegments = labels.NSegments();
  std::vector<int> counters(static_cast<size_t>(nsegments), 0);
  FacesBesidePaths(table, [&](int face) { counters[static_cast<size_t>(labels.faceSegment[face])]++; });
  int best = -1;
  for (int s = 0; s < nsegments; s++)
    if (counters[s] > 0 && (best < 0 || counters[s] > counters[best])) best = s;
  return best;
}

CutResult FindCut(const R3Mesh &mesh, const MeshGraph &graph, const SegmentLabels &labels, const CutTable &table,
                  CutMarks &marks)
{
  CutResult result;
  const int index = SegmentUnderPaths(mesh, labels, table);
  result.segment = index;
  if (index < 0) return result;

  const int nfaces = labels.NFaces();
  if (static_cast<int>(marks.faceMark.size()) < nfaces) marks.faceMark.resize(nfaces, 0);
  if (static_cast<int>(marks.edgeMark.size()) < graph.NEdges()) marks.edgeMark.resize(graph.NEdges(), 0);
  std::vector<int> &face_mark = marks.faceMark, &edge_mark = marks.edgeMark;
  const std::vector<int> &face_segment = labels.faceSegment;

  // The path edges are the barriers.
  const int barrier = ++marks.stamp;
  for (int c = 0; c < table.ncuts; c++) {
    for (const std::unique_ptr<VertexPath> &owned : table.cuts[c].paths) {
      const VertexPath &path = *owned;
      for (int k = 0; k + 1 < path.vertices.NEntries(); k++) {
        const R3MeshEdge *edge = mesh.EdgeBetween(path.vertices.Kth(k), path.vertices.Kth(k + 1));
        if (edge) edge_mark[static_cast<size_t>(edge->id)] = barrier;
      }
    }
  }

  // The pieces of the segment beside the paths, each found once by a flood
  // fill across every edge; the one beside most path vertices is cut.
  const int in_piece = ++marks.stamp;
  std::vector<int> stack;
  struct Piece {
    int count = 0, firstFace = INT_MAX, size = 0;
  };
  std::vector<Piece> pieces;
  std::vector<int> seeds;
  FacesBesidePaths(table, [&](int face) {
    if (face_segment[face] == index) seeds.push_back(face);
  });
  if (static_cast<int>(marks.facePiece.size()) < nfaces) marks.facePiece.resize(nfaces, 0);
  std::vector<int> &face_piece = marks.facePiece;  // valid where face_mark is in_piece
  for (int seed : seeds) {
    if (face_mark[seed] == in_piece) continue;
    const int number = static_cast<int>(pieces.size());
    Piece piece;
    face_mark[seed] = in_piece;
    stack.push_back(seed);
    while (!stack.empty()) {
      const int g = stack.back();
      stack.pop_back();
      face_piece[g] = number;
      piece.size++;
      piece.firstFace = std::min(piece.firstFace, g);
      for (size_t k = 3 * static_cast<size_t>(g); k < 3 * static_cast<size_t>(g) + 3; k++) {
        const int h = graph.across[k];
        if (h >= 0 && face_mark[h] != in_piece && face_segment[h] == index) {
          face_mark[h] = in_piece;
          stack.push_back(h);
        }
      }
    }
    pieces.push_back(std::move(piece));
  }
  for (int seed : seeds) pieces[static_cast<size_t>(face_piece[seed])].count++;
  size_t chosen = 0;
  for (size_t p = 1; p < pieces.size(); p++)
    if (pieces[p].count > pieces[chosen].count ||
        (pieces[p].count == pieces[chosen].count && pieces[p].firstFace < pieces[chosen].firstFace))
      chosen = p;
  // The piece's faces in face order, from the segment's list.
  std::vector<int> piece_faces;
  piece_faces.reserve(static_cast<size_t>(pieces[chosen].size));
  for (int k = labels.segmentStart[index]; k < labels.segmentStart[index + 1]; k++) {
    const int f = labels.segmentFaces[k];
    if (face_mark[f] == in_piece && face_piece[f] == static_cast<int>(chosen)) piece_faces.push_back(f);
  }
  result.pieceFaces = static_cast<int>(piece_faces.size());

  // The parts of the piece between the barriers. Every face that is reached
  // goes once into visited, each part as one run of it, so the largest part
  // is a range and no part is copied. A face of the segment beside a face of
  // the piece is in the piece, so the fill never leaves it.
  const int visited_mark = ++marks.stamp;
  std::vector<int> visited;
  visited.reserve(piece_faces.size());
  size_t best_begin = 0, best_end = 0;
  double best_area = 0;
  for (int f : piece_faces) {
    if (face_mark[f] == visited_mark) continue;
    face_mark[f] = visited_mark;
    stack.push_back(f);
    const size_t begin = visited.size();
    double area = 0;
    while (!stack.empty()) {
      const size_t g = static_cast<size_t>(stack.back());
      stack.pop_back();
      visited.push_back(static_cast<int>(g));
      area += graph.faceArea[g];
      for (size_t k = 3 * g; k < 3 * g + 3; k++) {
        if (edge_mark[static_cast<size_t>(graph.faceEdge[k])] == barrier) continue;
        const int h = graph.across[k];
        if (h >= 0 && face_mark[h] != visited_mark && face_segment[h] == index) {
          face_mark[h] = visited_mark;
          stack.push_back(h);
        }
      }
    }
    if (best_area < area) {
      best_begin = begin;
      best_end = visited.size();
      best_area = area;
    }
  }
  if (best_area == 0) {
    result.outcome = CutResult::NO_COMPONENT;
    return result;
  }
  result.keptFaces = static_cast<int>(best_end - best_begin);
  if (result.keptFaces == 0 || result.keptFaces == result.pieceFaces) {
    result.outcome = CutResult::NOT_SPLIT;
    return result;
  }
  const int kept = ++marks.stamp;
  for (size_t k = best_begin; k < best_end; k++) face_mark[visited[k]] = kept;
  result.movedFaces.reserve(piece_faces.size() - static_cast<size_t>(result.keptFaces));
  for (int f : piece_faces)
    if (face_mark[f] != kept) result.movedFaces.push_back(f);
  result.outcome = CutResult::SPLIT;
  return result;
}

bool NextSegmentId(const SegmentLabels &labels, int &id)
{
  if (labels.segmentId.empty()) {
    id = 0;
    return true;
  }
  const int highest = *std::max_element(labels.segmentId.begin(), labels.segmentId.end());
  if (highest == INT_MAX) return false;
  id = highest + 1;
  return true;
}

void SplitOffSegment(SegmentLabels &labels, int parent, const std::vector<int> &faces, int id,
                     const std::vector<double> &faceArea)
{
  const int piece = labels.NSegments();
  const int nmoved = static_cast<int>(faces.size());
  double piece_area = 0;
  for (int f : faces) {
    labels.faceSegment[f] = piece;
    piece_area += faceArea[f];
  }
  // Only the lists from the parent's on change: the parent's keeps its other
  // faces in place (it only shrinks), the lists after it move down over the
  // rest, and the moved faces (in face order) become the last list. The
  // parent's area anew, its remaining faces added in face order.
  std::vector<int> &list = labels.segmentFaces;
  std::vector<int> &start = labels.segmentStart;
  double kept_area = 0;
  int kept_end = start[parent];
  for (int k = start[parent]; k < start[parent + 1]; k++) {
    const int f = list[k];
    if (labels.faceSegment[f] == parent) {
      kept_area += faceArea[f];
      list[kept_end++] = f;
    }
  }
  std::move(list.begin() + start[parent + 1], list.end(), list.begin() + kept_end);
  std::copy(faces.begin(), faces.end(), list.end() - nmoved);
  for (size_t s = static_cast<size_t>(parent) + 1; s < start.size(); s++) start[s] -= nmoved;
  start.push_back(labels.NFaces());
  labels.segmentArea[parent] = kept_area;
  labels.segmentFaceCount[parent] -= nmoved;
  labels.segmentId.push_back(id);
  labels.segmentFaceCount.push_back(nmoved);
  labels.segmentArea.push_back(piece_area);
}

void MergeLastSegment(SegmentLabels &labels, int parent, double parentArea)
{
  // The parent's faces and the last segment's, together in face order: the
  // parent's list as it was before the split. The lists between them move
  // up by the last one's length; the last list goes.
  const int last = labels.NSegments() - 1;
  std::vector<int> &list = labels.segmentFaces;
  std::vector<int> &start = labels.segmentStart;
  const int nlast = start[last + 1] - start[last];
  for (int k = start[last]; k < start[last + 1]; k++) labels.faceSegment[list[k]] = parent;
  std::vector<int> merged(static_cast<size_t>(start[parent + 1] - start[parent] + nlast));
  std::merge(list.begin() + start[parent], list.begin() + start[parent + 1], list.begin() + start[last],
             list.begin() + start[last + 1], merged.begin());
  std::move_backward(list.begin() + start[parent + 1], list.begin() + start[last], list.begin() + start[last + 1]);
  std::copy(merged.begin(), merged.end(), list.begin() + start[parent]);
  for (int s = parent + 1; s <= last; s++) start[s] += nlast;
  start.pop_back();
  labels.segmentFaceCount[parent] += labels.segmentFaceCount[last];
  labels.segmentArea[parent] = parentArea;
  labels.segmentId.pop_back();
  labels.segmentFaceCount.pop_back();
  labels.segmentArea.pop_back();
}

}  // namespace mora
