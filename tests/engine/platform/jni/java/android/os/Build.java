package android.os;

// Stand-in for android.os.Build: the device's model and API level. SDK_INT is
// not final here so the test can play each API level.
public class Build {
    public static final String MODEL = "Stand-in Phone";

    public static class VERSION {
        public static int SDK_INT = 26;
    }
}
