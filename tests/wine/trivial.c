/* trivial.exe: a Windows program that ends at once with exit code 0, the
 * launcher bench's reference for one Wine process start. */
int wmain(void) {
    return 0;
}
